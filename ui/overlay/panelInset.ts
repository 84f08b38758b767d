/**
 * Distance of the floating keyboard's panel from its window's top-left corner: the host
 * makes the window this much larger than the panel on every side (room for the panel's
 * shadow) and moves the window beside the pointer. Same value as the
 * host's `kOverlayMargin`.
 */
export const PANEL_INSET = 56;
