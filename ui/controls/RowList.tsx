import { Fragment, type ReactNode } from "react";
import { Divider } from "./Divider";
import { ToggleRow, type ToggleRowProps } from "./ToggleRow";
import { SliderRow, type SliderRowProps } from "./SliderRow";
import { SelectRow, type SelectRowProps } from "./SelectRow";

interface RowBase {
  /** Stable identity of the row within its group (usually the field it edits). */
  key: string;
}

export type ToggleRowSpec = RowBase & ToggleRowProps & { kind: "toggle" };
export type SliderRowSpec = RowBase & SliderRowProps & { kind: "slider" };
export type SelectRowSpec = RowBase & SelectRowProps & { kind: "select" };

/** A row drawn by the panel itself (such as a colour row). */
export interface CustomRowSpec extends RowBase {
  kind: "custom";
  render: () => ReactNode;
}

export type RowSpec = ToggleRowSpec | SliderRowSpec | SelectRowSpec | CustomRowSpec;

function renderRow(row: RowSpec): ReactNode {
  switch (row.kind) {
    case "toggle": {
      const { key, kind, ...props } = row;
      return <ToggleRow {...props} />;
    }
    case "slider": {
      const { key, kind, ...props } = row;
      return <SliderRow {...props} />;
    }
    case "select": {
      const { key, kind, ...props } = row;
      return <SelectRow {...props} />;
    }
    case "custom":
      return row.render();
  }
}

/**
 * The rows of one group with a divider between consecutive rows. A conditional
 * row is given as `false` while hidden, so it disappears together with its divider.
 */
export function RowList({ rows }: { rows: readonly (RowSpec | false)[] }) {
  const shown = rows.filter((row): row is RowSpec => row !== false);
  return (
    <>
      {shown.map((row, index) => (
        <Fragment key={row.key}>
          {index > 0 && <Divider />}
          {renderRow(row)}
        </Fragment>
      ))}
    </>
  );
}
