// A feed's date or date-time as written ("20260304T100000Z", "20260304"), read as
// a wall-clock time in UTC: within a day of the instant it names in any zone,
// which is all that picking a day's candidates needs.

/** Seconds of source.slice(from, to) when it is "YYYYMMDDTHHMMSS" (Z or not) or "YYYYMMDD"; NaN otherwise. */
export function wallSeconds(source: string, from = 0, to = source.length): number {
  const length = to - from;
  if (length !== 8 && length < 15) return NaN;
  const time = length >= 15;
  return (
    Date.UTC(
      digits(source, from, 4),
      digits(source, from + 4, 2) - 1,
      digits(source, from + 6, 2),
      time ? digits(source, from + 9, 2) : 0,
      time ? digits(source, from + 11, 2) : 0,
      time ? digits(source, from + 13, 2) : 0,
    ) / 1000
  );
}

/** The number that `width` digits at `at` make; NaN when one is not a digit. */
function digits(source: string, at: number, width: number): number {
  let x = 0;
  for (let i = at; i < at + width; i++) {
    const d = source.charCodeAt(i) - 48;
    if (d < 0 || d > 9) return NaN;
    x = x * 10 + d;
  }
  return x;
}
