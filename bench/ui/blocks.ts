// buildBlocks + markPersonal on a typical day (goal ≤ 3 ms) and on a worst-case day
// (goal ≤ 20 ms). Prints the fastest batch, the median and the 95th percentile; asserts nothing.
import { buildBlocks, markPersonal } from "../../ui/capture/blocks";
import { SETTING_DEFAULTS } from "../../ui/store/settings";
import { typicalDay, worstDay } from "./days";
import { measure } from "./measure";

const keywords = SETTING_DEFAULTS.personal_keywords!;
// Each day is made when it is measured: a page holds one day, and a worst-case day
// kept alive beside the typical one makes every collection of the latter dearer.
const typical = typicalDay();
await measure("blocks: typical day, 1,500 spans", () => markPersonal(buildBlocks(typical), keywords), 3);
const worst = worstDay();
await measure("blocks: worst-case day, 17,280 spans", () => markPersonal(buildBlocks(worst), keywords), 20, 50);
