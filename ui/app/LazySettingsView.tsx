// Settings is its own script, kept out of the start-up's. Until it has loaded the
// view is a plain placeholder; a script that fails to load says so in its place and
// offers to load it again, and the rest of the page goes on as before.
import { useEffect, useState, type ComponentType } from "react";
import type { SettingsViewProps } from "../kit/viewProps";
import { errorText } from "../invoices/notifyOnError";
import { chunkLoader } from "./chunkLoader";

export interface SettingsModule {
  SettingsView: ComponentType<SettingsViewProps>;
}

/** The view over one loader of the settings script, and that loader's load. */
export function lazySettingsView(importer: () => Promise<SettingsModule>) {
  const chunk = chunkLoader(importer);

  // The loaded view's type never changes once it is drawn: swapping a lazy tree
  // for the loaded component on a later render would remount it and lose its
  // state (the open section jumped back to the first one during an update check).
  function SettingsView(props: SettingsViewProps) {
    const [loaded, setLoaded] = useState(() => chunk.loaded());
    const [failure, setFailure] = useState<string | null>(null);
    const [attempt, setAttempt] = useState(0);
    useEffect(() => {
      if (!loaded) void chunk.load().then(setLoaded, (e: unknown) => setFailure(errorText(e)));
    }, [loaded, attempt]);
    if (loaded) return <loaded.SettingsView {...props} />;
    if (failure === null) return <section aria-label="Settings" className="h-full" />;
    return (
      <LoadFailed
        text={failure}
        onRetry={() => {
          setFailure(null);
          setAttempt((n) => n + 1);
        }}
      />
    );
  }

  return { SettingsView, load: () => chunk.load() };
}

function LoadFailed({ text, onRetry }: { text: string; onRetry: () => void }) {
  return (
    <section aria-label="Settings" className="flex h-full flex-col items-center justify-center gap-3 p-8 text-center">
      <p role="alert" className="max-w-[36rem] text-[13px] text-ink-2">
        Settings could not be loaded: {text}
      </p>
      <button
        type="button"
        onClick={onRetry}
        className="btn-pop rounded-full border border-line-strong px-3.5 py-1.5 text-[13px] font-medium text-ink hover:bg-white/[0.04]"
      >
        Try again
      </button>
    </section>
  );
}
