export interface SummaryTileProps {
  label: string;
  value: string;
  sub: string;
  /** Text colour class of the sub-line. */
  subTone?: string;
  divider?: boolean;
}

/** One figure of the invoices summary card. */
export function SummaryTile({ label, value, sub, subTone = "text-ink-3", divider = false }: SummaryTileProps) {
  return (
    <div className={`min-w-0 flex-1 px-4 py-3 ${divider ? "border-l border-line" : ""}`}>
      <div className="ledger-label">{label}</div>
      <div className="figure truncate text-[17px] font-semibold">{value}</div>
      <div className={`text-[10.5px] ${subTone}`}>{sub}</div>
    </div>
  );
}

/** A small drawn invoice sheet for the empty list. */
export function EmptyInvoicesArt() {
  return (
    <div aria-hidden="true" className="flex h-12 w-10 flex-col gap-1.5 rounded-[3px] bg-white p-2 shadow-lg">
      <div className="h-1 w-1/2 rounded-full bg-[#232ed1]" />
      <div className="h-[3px] w-full rounded-full bg-[#d9dae0]" />
      <div className="h-[3px] w-full rounded-full bg-[#d9dae0]" />
      <div className="h-[3px] w-3/5 rounded-full bg-[#d9dae0]" />
    </div>
  );
}
