export interface EmptyDayProps {
  live: boolean;
  onSeedDemo: () => void;
}

/** A day with no activity and no entries at all. */
export function EmptyDay({ live, onSeedDemo }: EmptyDayProps) {
  return (
    <div className="fade-up flex flex-1 flex-col items-center justify-center px-8 text-center">
      <div className="figure text-[56px] font-semibold tracking-tight text-ink-3 opacity-40">00:00</div>
      <h2 className="mt-3 text-[17px] font-semibold text-ink">Nothing captured yet</h2>
      <p className="mt-2 max-w-md text-[13px] leading-relaxed text-ink-2">
        {live
          ? "Pelmor is quietly recording which apps and windows you use. Work as usual and this page fills itself in — or load a sample day to explore."
          : "You're in the browser preview, so there's no tracker running. Load a sample day to see how Pelmor reads a workday."}
      </p>
      <button
        type="button"
        className="btn-pop btn-glow mt-6 rounded-full bg-accent px-4 py-2 text-[13px] font-medium text-white"
        onClick={onSeedDemo}
      >
        Load a sample day
      </button>
    </div>
  );
}
