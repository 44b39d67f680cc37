import { invoke } from "./core";

/** The application's build-time version text ("0.1.3"). */
export function getVersion(): Promise<string> {
  return invoke<string>("app:version");
}

/** Tells the shell that the page painted its first day data (it logs the time). */
export function reportDataPainted(): Promise<null> {
  return invoke<null>("app:data_painted");
}
