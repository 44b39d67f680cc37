import { PlusIcon } from "./icons";

interface ListHeaderProps {
  label: string;
  count: number;
  /** The text of the button that starts a new item ("New invoice"). */
  newLabel: string;
  onNew: () => void;
  className?: string;
}

/** The row above a list of items: its label and count, and the button for a new one. */
export function ListHeader({ label, count, newLabel, onNew, className = "" }: ListHeaderProps) {
  return (
    <div className={`flex items-center gap-2 ${className}`.trim()}>
      <span className="ledger-label">{label}</span>
      <span className="figure text-[12px] text-ink-3">{count}</span>
      <button
        type="button"
        onClick={onNew}
        className="btn-pop btn-glow ml-auto flex items-center gap-1.5 rounded-full bg-accent px-3.5 py-1.5 text-[13px] font-medium text-white"
      >
        <PlusIcon size={13} />
        {newLabel}
      </button>
    </div>
  );
}
