import { isObject } from "../../api/json";

export interface UsageCounts {
  input: number;
  output: number;
  cache_read: number;
  cache_write: number;
}

export interface UsageTotals {
  byModel: Record<string, UsageCounts>;
  /** Context of the latest usage: input plus cache reads and writes. */
  context: number;
}

export const emptyUsage = (): UsageTotals => ({ byModel: {}, context: 0 });

const count = (value: unknown): number => (typeof value === "number" && Number.isFinite(value) && value > 0 ? value : 0);

export function addUsage(totals: UsageTotals, usage: unknown): UsageTotals {
  if (!isObject(usage)) return totals;
  const model = typeof usage.model === "string" ? usage.model : "";
  const add: UsageCounts = {
    input: count(usage.input),
    output: count(usage.output),
    cache_read: count(usage.cache_read),
    cache_write: count(usage.cache_write),
  };
  const before = totals.byModel[model] ?? { input: 0, output: 0, cache_read: 0, cache_write: 0 };
  return {
    byModel: {
      ...totals.byModel,
      [model]: {
        input: before.input + add.input,
        output: before.output + add.output,
        cache_read: before.cache_read + add.cache_read,
        cache_write: before.cache_write + add.cache_write,
      },
    },
    context: add.input + add.cache_read + add.cache_write,
  };
}

function trimmed(value: number, decimals: number): string {
  return value.toFixed(decimals).replace(/\.?0+$/, "");
}

/** 950, 1.5k, 12k, 150k, 1.25M, 150M. */
export function formatCount(value: number): string {
  const n = Math.max(0, value);
  if (n < 1000) return String(Math.round(n));
  if (n < 1_000_000) {
    const thousands = n / 1000;
    return thousands < 100 ? `${trimmed(Math.round(thousands * 10) / 10, 1)}k` : `${Math.round(thousands)}k`;
  }
  const millions = n / 1_000_000;
  return millions < 100 ? `${trimmed(Math.round(millions * 100) / 100, 2)}M` : `${Math.round(millions)}M`;
}
