// The signed-in user's account page: profile, ways of signing in, deletion.
export { default as AccountPage } from './AccountPage.svelte';
export { prepareAvatarImage } from './avatarImage';
