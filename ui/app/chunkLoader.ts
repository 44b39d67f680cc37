// A script loaded on demand (a dynamic import), shared by everyone who asks for it.

export interface ChunkLoader<M> {
  /** The module once an import has succeeded, else null. */
  loaded(): M | null;
  /**
   * Imports the module, or joins the import already on its way; after a success it
   * gives the same module for ever. A failed import is forgotten, so the next call
   * requests the script again (a rejected import() is never retried by itself).
   */
  load(): Promise<M>;
}

export function chunkLoader<M>(importer: () => Promise<M>): ChunkLoader<M> {
  let module: M | null = null;
  let pending: Promise<M> | null = null;
  return {
    loaded: () => module,
    load() {
      pending ??= importer().then(
        (m) => (module = m),
        (e: unknown) => {
          pending = null;
          throw e;
        },
      );
      return pending;
    },
  };
}
