import url from "./pelmor.png";

/** The application's mark, 241 × 241 RGBA PNG, as a URL the bundler resolves. */
export const APP_ICON_URL: string = url;
