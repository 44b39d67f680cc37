import { AppIcon } from "../capture/AppIcon";
import { evidenceLabel, parseEvidenceLine } from "./evidence";

const DELAY_MS = 40;
const DELAY_MAX_MS = 240;

/** One evidence line of an entry, laid out from its parsed parts; always plain text. */
export function EvidenceItem({ line, index }: { line: string; index: number }) {
  const parsed = parseEvidenceLine(line);
  return (
    <li
      data-testid="evidence-item"
      className="fade-up flex gap-2.5 py-2"
      style={{ animationDelay: `${Math.min(index * DELAY_MS, DELAY_MAX_MS)}ms` }}
    >
      <div className="shrink-0 pt-0.5">
        <AppIcon app={parsed.app} size={22} />
      </div>
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-2">
          <span className="truncate text-[12.5px] font-semibold text-ink">{evidenceLabel(parsed)}</span>
          {parsed.time !== null && <span className="figure text-[11.5px] text-ink-3">{parsed.time}</span>}
          {parsed.minutes !== null && <span className="figure rounded bg-card-2 px-1.5 text-[10.5px] text-ink-2">{parsed.minutes}m</span>}
        </div>
        {parsed.titles.length > 0 ? (
          <ul className="mt-0.5">
            {parsed.titles.map((t, i) => (
              <li key={i} className="flex gap-2 text-[11.5px] text-ink-2">
                <span className="min-w-0 flex-1 truncate">{t.title}</span>
                <span className="figure shrink-0 text-ink-3">{t.minutes}m</span>
              </li>
            ))}
          </ul>
        ) : (
          parsed.time === null && <p className="mt-0.5 break-words text-[11.5px] text-ink-2">{parsed.raw}</p>
        )}
      </div>
    </li>
  );
}
