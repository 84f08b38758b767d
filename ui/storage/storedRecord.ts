/** Whether a value is a plain object (not null, not an array): the shape of a JSON record. */
export function isPlainObject(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

/** The inclusive range of each numeric setting the controls can produce. */
export type NumberRanges = Readonly<Record<string, readonly [min: number, max: number]>>;

/** A range as a slider's `min` and `max`. */
export const sliderBounds = ([min, max]: readonly [number, number]) => ({ min, max });

/**
 * Lays a stored settings record over its defaults. A known field keeps the stored value
 * only when it has the default's type (a finite number for a number, inside its range in
 * `ranges` when it has one) and `accept`, when given, returns what to keep for it
 * (undefined refuses it); a hand-edited or foreign record must not reach the program as a
 * string volume, a null switch or a volume of 1e308. A refused field keeps its default.
 * Unknown fields are kept as they are. Anything but a plain object yields undefined.
 */
export function overlayStoredRecord<T extends object>(
  defaults: Readonly<T>,
  stored: unknown,
  accept?: (field: string, value: unknown) => unknown,
  ranges: NumberRanges = {},
): T | undefined {
  if (!isPlainObject(stored)) return undefined;
  const known = defaults as unknown as Record<string, unknown>;
  const record: Record<string, unknown> = { ...known };
  for (const [field, value] of Object.entries(stored)) {
    if (!Object.prototype.hasOwnProperty.call(known, field)) {
      record[field] = value;
      continue;
    }
    if (typeof value !== typeof known[field]) continue;
    if (typeof value === "number" && !Number.isFinite(value)) continue;
    const range = Object.prototype.hasOwnProperty.call(ranges, field) ? ranges[field] : undefined;
    if (typeof value === "number" && range && (value < range[0] || value > range[1])) continue;
    const kept = accept ? accept(field, value) : value;
    if (kept !== undefined) record[field] = kept;
  }
  return record as T;
}
