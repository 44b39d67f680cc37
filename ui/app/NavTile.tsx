import { FOLDER_PATH } from "../kit/icons";

const GRADIENTS: Record<string, [string, string]> = {
  day: ["#ff9f0a", "#f27d0c"],
  projects: ["#3f9bff", "#0a6ce0"],
  invoices: ["#3ecf6f", "#1d9d4b"],
  settings: ["#8e8e96", "#63636b"],
};

function Glyph({ kind }: { kind: string }) {
  switch (kind) {
    case "day":
      return (
        <>
          <circle cx="8" cy="8" r="5.6" />
          <path d="M8 5v3.2l2.2 1.4" />
        </>
      );
    case "projects":
      return <path d={FOLDER_PATH} />;
    case "invoices":
      return (
        <>
          <path d="M4 2.5h8v11l-2-1.2-2 1.2-2-1.2-2 1.2z" />
          <path d="M6 6h4M6 8.5h4" />
        </>
      );
    default:
      return (
        <>
          <circle cx="8" cy="8" r="2.1" />
          <path d="M8 2.6v1.6M8 11.8v1.6M2.6 8h1.6M11.8 8h1.6M4.2 4.2l1.1 1.1M10.7 10.7l1.1 1.1M11.8 4.2l-1.1 1.1M5.3 10.7l-1.1 1.1" />
        </>
      );
  }
}

/** The coloured square of a navigation item; unknown kinds get the settings gear. */
export function NavTile({ kind }: { kind: string }) {
  const [top, bottom] = GRADIENTS[kind] ?? GRADIENTS.settings!;
  return (
    <span
      className="flex h-[30px] w-[30px] items-center justify-center rounded-[9px]"
      style={{ background: `linear-gradient(to bottom, ${top}, ${bottom})` }}
    >
      <svg
        width="16"
        height="16"
        viewBox="0 0 16 16"
        fill="none"
        stroke="#fff"
        strokeWidth={1.7}
        strokeLinecap="round"
        strokeLinejoin="round"
        aria-hidden="true"
      >
        <Glyph kind={kind} />
      </svg>
    </span>
  );
}
