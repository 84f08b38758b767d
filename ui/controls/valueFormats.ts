/** Value texts shown beside the sliders. */

/** 0.8 → "80%" */
export const formatPercent = (value: number): string => `${Math.round(value * 100)}%`;

/** 1 → "1.00x" */
export const formatFactor = (value: number): string => `${value.toFixed(2)}x`;

/** 0.05 → "±5%" */
export const formatPlusMinusPercent = (value: number): string => `±${Math.round(value * 100)}%`;
