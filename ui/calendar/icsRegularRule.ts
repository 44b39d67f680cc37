// Occurrences of the rules that make up nearly every meeting series (daily, or
// weekly on some weekdays, every n days or weeks), found by arithmetic instead of
// a walk from the first start: a daily series begun years ago costs what a new
// one does. The n-th occurrence and the index of a date follow from the rule
// alone; the parser's own walk serves every other rule.
//
//   weekly, INTERVAL=2, BYDAY=MO,TH, first start on a Thursday (week starts Monday):
//   week 0: . . . [0] . . .   week 1: (skipped)   week 2: [1] . . [2] . . .
import type ICALModule from "ical.js";
import type { IcalTime } from "./icsInstant";

type ICAL = typeof ICALModule;
type IcalRecur = InstanceType<ICAL["Recur"]>;

const WEEKDAYS = ["SU", "MO", "TU", "WE", "TH", "FR", "SA"];
export const DAY = 86_400;

/** Day number (days since 1970-01-01) of a wall-clock date. */
export const dayNumber = (t: { year: number; month: number; day: number }) => Date.UTC(t.year, t.month - 1, t.day) / (DAY * 1000);
/** 0 = Sunday. */
const weekday = (n: number) => (((n + 4) % 7) + 7) % 7;

export interface RegularRule {
  /** Occurrences the rule gives at most (COUNT), Infinity without. */
  count: number;
  until: IcalTime | null;
  /** Day number of the k-th occurrence. */
  dayOf(k: number): number;
  /** Index of the first occurrence on or after a day number. */
  firstFrom(day: number): number;
}

/**
 * The rule of a series with one RRULE and no RDATE when it is daily with no
 * BY parts, or weekly with at most plain weekdays, and its first start is one of
 * its occurrences; null for any other rule.
 */
export function regularRule(rule: IcalRecur, first: IcalTime): RegularRule | null {
  const interval = rule.interval || 1;
  const parts = Object.keys(rule.parts ?? {}).filter((k) => (rule.parts as Record<string, unknown[]>)[k]?.length);
  const d0 = dayNumber(first);
  const count = rule.count ? rule.count : Infinity;
  const until = rule.until ?? null;
  if (rule.freq === "DAILY" && parts.length === 0) {
    return {
      count,
      until,
      dayOf: (k) => d0 + k * interval,
      firstFrom: (day) => Math.max(0, Math.ceil((day - d0) / interval)),
    };
  }
  if (rule.freq !== "WEEKLY" || parts.some((p) => p !== "BYDAY")) return null;
  const byDay = (rule.parts.BYDAY as string[] | undefined) ?? [WEEKDAYS[weekday(d0)]!];
  const days = byDay.map((d) => WEEKDAYS.indexOf(String(d).toUpperCase()));
  if (days.some((d) => d < 0) || !days.includes(weekday(d0))) return null;
  const weekStart = (rule.wkst ?? 2) - 1; // the parser counts weekdays from 1 = Sunday
  const offsets = [...new Set(days.map((d) => (d - weekStart + 7) % 7))].sort((a, b) => a - b);
  const week0 = d0 - ((weekday(d0) - weekStart + 7) % 7);
  const firstWeek = offsets.filter((o) => week0 + o >= d0);
  const period = 7 * interval;
  const m = offsets.length;
  return {
    count,
    until,
    dayOf(k) {
      if (k < firstWeek.length) return week0 + firstWeek[k]!;
      const q = k - firstWeek.length;
      return week0 + (1 + Math.floor(q / m)) * period + offsets[q % m]!;
    },
    firstFrom(day) {
      if (day <= d0) return 0;
      const p = Math.floor((day - week0) / period);
      const into = day - week0 - p * period;
      const before = (list: number[]) => list.filter((o) => o < into).length;
      return p === 0 ? before(firstWeek) : firstWeek.length + (p - 1) * m + before(offsets);
    },
  };
}

/** The k-th occurrence's start: the first start's time of day and zone on its day. */
export function occurrenceAt(ical: ICAL, rule: RegularRule, first: IcalTime, k: number): IcalTime {
  const date = new Date(rule.dayOf(k) * DAY * 1000);
  return new ical.Time(
    {
      year: date.getUTCFullYear(),
      month: date.getUTCMonth() + 1,
      day: date.getUTCDate(),
      hour: first.hour,
      minute: first.minute,
      second: first.second,
      isDate: false,
    },
    first.zone,
  );
}
