// One pass over a feed's text that splits it without parsing it: the calendar's
// own part (its properties and VTIMEZONEs, small, for the parser) and one block
// per VEVENT with only the lines that pick a day's candidates read from it. The
// parser sees an event's block only when a day asks for that event.
//
//   BEGIN:VCALENDAR      ┐
//   VERSION:2.0          │ calendar part
//   BEGIN:VEVENT ┐       │
//   …            │ block │
//   END:VEVENT   ┘       │
//   BEGIN:VTIMEZONE …    │ calendar part (wherever it stands)
//   END:VCALENDAR        ┘
import { ContentLines } from "./icsContentLines";
import { wallSeconds } from "./icsWallTime";

/** A VEVENT's block and the lines of it that pick a day's candidates (the first of each, RRULE all). */
export interface RawEvent {
  /** Its block in the feed's text: from its BEGIN line to the end of its END line. */
  from: number;
  to: number;
  uid?: string;
  recurrenceId: boolean;
  /** Its STATUS is CANCELLED. */
  cancelled?: boolean;
  /** DTSTART and DTEND as wall-clock times read as UTC, seconds (see icsWallTime): NaN when unreadable, wallEnd absent without DTEND. */
  wallStart: number;
  wallEnd?: number;
  /** A DTSTART was read (only the first counts). */
  hasStart?: boolean;
  /** DTSTART says VALUE=DATE. */
  allDay: boolean;
  /** As written: absent when the line is, null when it is not a well-formed property. */
  duration?: string | null;
  rrules: string[];
  rdate: boolean;
}

export interface ScannedFeed {
  /** VCALENDAR with its own properties and every VTIMEZONE, as text for the parser. */
  calendar: string;
  events: RawEvent[];
}

const newEvent = (from: number): RawEvent => ({ from, to: from, recurrenceId: false, wallStart: NaN, allDay: false, rrules: [], rdate: false });

// The names the scan reads; any other line is passed over unread.
const NAMES = ["BEGIN", "END", "UID", "RECURRENCE-ID", "STATUS", "DTSTART", "DTEND", "DURATION", "RRULE", "RDATE"] as const;
type Name = (typeof NAMES)[number] | undefined;

/** Reads one of the event's own lines (not one of a nested VALARM's). */
function readEventLine(event: RawEvent, lines: ContentLines, name: Name): void {
  switch (name) {
    case "UID":
      if (event.uid === undefined) event.uid = lines.value() ?? "";
      return;
    case "RECURRENCE-ID":
      event.recurrenceId = true;
      return;
    case "STATUS":
      if (event.cancelled === undefined) event.cancelled = lines.valueIs("CANCELLED");
      return;
    case "DTSTART":
      if (event.hasStart) return;
      event.hasStart = true;
      if (!lines.locateValue()) return;
      event.wallStart = wallSeconds(lines.source, lines.valueFrom, lines.valueTo);
      event.allDay = lines.paramIs("VALUE", "DATE");
      return;
    case "DTEND":
      if (event.wallEnd === undefined) event.wallEnd = lines.locateValue() ? wallSeconds(lines.source, lines.valueFrom, lines.valueTo) : NaN;
      return;
    case "DURATION":
      if (event.duration === undefined) event.duration = lines.value();
      return;
    case "RRULE":
      event.rrules.push(lines.value() ?? "");
      return;
    case "RDATE":
      event.rdate = true;
  }
}

/**
 * Splits a feed. Throws when the text is not one VCALENDAR: nothing but it at
 * the root, and closed (a feed cut short is refused, not read as fewer events).
 */
export function scanFeed(text: string): ScannedFeed {
  const lines = new ContentLines(text);
  const calendar: string[] = [];
  const events: RawEvent[] = [];
  let event: RawEvent | null = null;
  // Depth below the VCALENDAR: 0 its own lines, 1 a component's own lines, more nested ones.
  let depth = -1;
  let zoneFrom = -1;
  let closed = false;
  while (lines.next()) {
    if (closed) throw new Error("not a calendar: text after its end");
    const name: Name = NAMES[lines.nameIn(NAMES)];
    if (event) {
      if (name === "BEGIN") depth++;
      else if (name === "END") {
        // END:VEVENT closes the block whatever it holds: a nested component
        // left open spoils only this event, which the parser then refuses.
        if (lines.valueIs("VEVENT")) {
          event.to = lines.end;
          events.push(event);
          event = null;
          depth = 0;
        } else if (depth > 1) depth--;
      } else if (depth === 1) readEventLine(event, lines, name);
      continue;
    }
    if (depth < 0) {
      if (name !== "BEGIN" || !lines.valueIs("VCALENDAR")) throw new Error("not a calendar");
      depth = 0;
      continue;
    }
    if (name === "BEGIN") {
      if (depth === 0 && lines.valueIs("VEVENT")) {
        event = newEvent(lines.start);
        depth = 1;
        continue;
      }
      if (depth === 0 && lines.valueIs("VTIMEZONE")) zoneFrom = lines.start;
      depth++;
    } else if (name === "END") {
      if (depth === 0) {
        closed = true;
        continue;
      }
      depth--;
      if (depth === 0 && zoneFrom >= 0) {
        calendar.push(text.slice(zoneFrom, lines.end));
        zoneFrom = -1;
      }
    } else if (depth === 0) {
      calendar.push(text.slice(lines.start, lines.end));
    }
  }
  if (!closed) throw new Error("not a calendar: it does not end");
  return { calendar: ["BEGIN:VCALENDAR", ...calendar, "END:VCALENDAR"].join("\r\n"), events };
}
