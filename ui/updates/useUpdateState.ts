import { useSyncExternalStore } from "react";
import type { UpdateState, Updates } from "./updateState";
import { updates as pageUpdates } from "./updates";

/** The shared UpdateState; the component renders again on each change. */
export function useUpdateState(updates: Updates = pageUpdates): UpdateState {
  return useSyncExternalStore(updates.subscribe, updates.getUpdateState);
}
