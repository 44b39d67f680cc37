// Puts the shell's Backend client on the page, for the real-core round trips.
import { IpcBackend } from "../../../ui/kit/ipcBackend";

declare global {
  interface Window {
    __ipc?: IpcBackend;
  }
}

window.__ipc = new IpcBackend();
