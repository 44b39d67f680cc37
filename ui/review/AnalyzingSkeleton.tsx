import { RunStatus } from "./RunStatus";

const ROWS = [0, 1, 2, 3];

const delay = (ms: number) => ({ animationDelay: `${ms}ms` });

/** Placeholder rows while a run has not produced any draft yet. */
export function AnalyzingSkeleton({ onStop }: { onStop: () => void }) {
  return (
    <div className="mx-auto w-full max-w-2xl px-5 py-4">
      <RunStatus onStop={onStop}>
        <span className="font-medium text-ink">Reading your day…</span>
      </RunStatus>
      <div className="overflow-hidden rounded-xl border border-line bg-card">
        {ROWS.map((t) => (
          <div key={t} data-testid="skeleton-row" className={`flex gap-3 px-4 py-3 ${t > 0 ? "border-t border-line" : ""}`}>
            <div className="shimmer h-4 w-12 rounded" style={delay(t * 150)} />
            <div className="flex-1">
              <div className="shimmer h-3 w-40 rounded" style={delay(t * 150 + 60)} />
              <div className="shimmer mt-2 h-2.5 rounded" style={{ ...delay(t * 150 + 120), width: `${72 - 9 * t}%` }} />
            </div>
            <div className="shimmer h-6 w-6 rounded-full" style={delay(t * 150 + 90)} />
          </div>
        ))}
      </div>
      <p className="mt-3 text-[12px] text-ink-3">Grouping your activity by project and writing entries…</p>
    </div>
  );
}
