import { useEffect, useState } from "react";
import { dayBounds, todayKey } from "../kit/format";

/**
 * Today's date key, renewed by one timer at the next local midnight (23 or 25 hours
 * away on clock-change days), so what is overdue changes while the view stays open.
 */
export function useToday(): string {
  const [today, setToday] = useState(todayKey);
  useEffect(() => {
    const wait = dayBounds(today).end * 1000 - Date.now();
    const timer = setTimeout(() => setToday(todayKey()), Math.max(wait, 0) + 50);
    return () => clearTimeout(timer);
  }, [today]);
  return today;
}
