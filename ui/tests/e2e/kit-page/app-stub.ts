// The router as the kit page sees it: components that navigate can mount, their navigation goes nowhere.
export const goto = async () => {};
export const replaceState = () => {};
export const pushState = () => {};
export const invalidateAll = async () => {};
export const page = { url: new URL(location.href), params: {}, state: {} };
export const browser = true;
