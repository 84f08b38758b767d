/** A storage that refuses every read and write, as a full or locked-down one does. */
export const refusingStorage = {
  getItem: () => {
    throw new Error("denied");
  },
  setItem: () => {
    throw new Error("full");
  },
  removeItem: () => {
    throw new Error("denied");
  },
} as unknown as Storage;
