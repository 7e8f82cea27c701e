// Voice lists: the language filter and the user's marks.
export * from './state';
