import { invoke } from "./core";

/** The application's build-time version text ("0.1.3"). */
export function getVersion(): Promise<string> {
  return invoke<string>("app:version");
}
