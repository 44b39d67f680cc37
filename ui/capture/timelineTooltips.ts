// Tooltip texts of the timeline's blocks and meetings (plain text; shown in a title).
import type { Block } from "./blocks";
import type { Meeting } from "../store/types";
import { formatClock, formatDuration } from "../kit/format";

const SEP = " \u00b7 ";
/** Titles listed in a block's tooltip. */
const TOOLTIP_TITLES = 3;

function span(start: number, end: number): string {
  return `${formatClock(start)}\u2013${formatClock(end)}`;
}

/** "Away" for idle blocks, else the application. */
export function blockName(block: Block): string {
  return block.idle ? "Away" : block.app;
}

/** "09:00–10:15 · Code · 1h 15m[ · personal]" and up to three "title (duration)" lines. */
export function blockTooltip(block: Block): string {
  let text = span(block.start_ts, block.end_ts) + SEP + blockName(block) + SEP + formatDuration(block.seconds);
  if (block.personal) text += `${SEP}personal`;
  const titles = block.titles.slice(0, TOOLTIP_TITLES);
  if (titles.length > 0) {
    text += "\n" + titles.map((t) => `${t.title} (${formatDuration(t.seconds)})`).join("\n");
  }
  return text;
}

export function meetingTooltip(meeting: Meeting): string {
  return span(meeting.start_ts, meeting.end_ts) + SEP + meeting.title;
}
