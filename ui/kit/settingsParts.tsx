// The settings view's building blocks: sections, cards, rows and labelled fields.
import { useId, type ReactNode } from "react";

export function SettingsSection({ title, hint, children }: { title: string; hint?: string; children: ReactNode }) {
  return (
    <section aria-label={title} className="flex flex-col gap-4">
      <div>
        <h2 className="text-[16px] font-bold text-ink">{title}</h2>
        {hint && <p className="mt-1 text-[12.5px] leading-relaxed text-ink-3">{hint}</p>}
      </div>
      {children}
    </section>
  );
}

export function SettingsCard({ children, className = "" }: { children: ReactNode; className?: string }) {
  return <div className={`flex flex-col gap-4 rounded-xl border border-line bg-card p-5 ${className}`}>{children}</div>;
}

export function SettingsRow({ label, hint, children }: { label: string; hint?: string; children: ReactNode }) {
  return (
    <div className="flex items-center justify-between gap-4">
      <div className="min-w-0">
        <div className="text-[13px] font-medium text-ink">{label}</div>
        {hint && <div className="mt-0.5 text-[11.5px] leading-snug text-ink-3">{hint}</div>}
      </div>
      <div className="flex shrink-0 items-center gap-3">{children}</div>
    </div>
  );
}

/**
 * A label tied to its control by id (the control gets `id` from the render
 * function), then the hint: clicking the text focuses the control, and the
 * control is named by the label text alone.
 */
export function SettingsField({ label, hint, children }: { label: string; hint?: string; children: (id: string) => ReactNode }) {
  const id = useId();
  return (
    <div className="flex min-w-0 flex-col gap-1.5">
      <label htmlFor={id} className="text-[12px] font-medium text-ink-2">
        {label}
      </label>
      {children(id)}
      {hint && <span className="text-[11.5px] leading-snug text-ink-3">{hint}</span>}
    </div>
  );
}

// One font size per field: of two size classes the stylesheet's order decides, not the class list's.
const INPUT = "w-full rounded-lg border border-line-strong bg-card-2 px-3 py-2 text-ink placeholder:text-ink-3";
export const TEXT_INPUT = `${INPUT} text-[13px]`;
export const MONO_INPUT = `${INPUT} font-mono text-[12.5px]`;
