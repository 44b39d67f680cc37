/** f, remembering its result (unless undefined) for each key for as long as the returned function lives. */
export function onceEach<T>(f: (key: string) => T): (key: string) => T {
  const known = new Map<string, T>();
  return (key) => {
    let value = known.get(key);
    if (value === undefined) known.set(key, (value = f(key)));
    return value;
  };
}
