/**
 * The bridge between the pages and the host as bridgeContract.json defines it: every
 * command with its argument and every event with its payload's fields. The host's command
 * table reads the same file; the fake bridge of the tests refuses whatever it does not
 * define, so the page's client cannot drift from the host.
 */
import { isPlainObject } from "../storage/storedRecord";
import contract from "./bridgeContract.json";

export type ArgumentKind = "boolean" | "string" | "string-list" | "profile-list";
export type FieldType = "boolean" | "number" | "string" | "object" | "array" | "any";

export interface ContractCommand {
  name: string;
  argument?: { name: string; kind: ArgumentKind };
  reply: string;
}

export interface ContractEvent {
  name: string;
  about?: string;
  from: "host" | "page";
  /** Field name → type; a name ending in "?" may be left out. */
  fields: Record<string, FieldType>;
}

export const BRIDGE_COMMANDS = contract.commands as unknown as readonly ContractCommand[];
export const BRIDGE_EVENTS = contract.events as unknown as readonly ContractEvent[];
/** The most items of a list argument the host takes; it keeps the first ones of a longer list. */
export const BRIDGE_LIST_LIMIT: number = contract.listLimit;

function hasKind(value: unknown, kind: ArgumentKind): boolean {
  switch (kind) {
    case "boolean":
      return typeof value === "boolean";
    case "string":
      return typeof value === "string";
    case "string-list":
      return Array.isArray(value) && value.every((item) => typeof item === "string");
    case "profile-list":
      return (
        Array.isArray(value) &&
        value.every((item) => isPlainObject(item) && typeof item.id === "string" && typeof item.name === "string")
      );
  }
}

function hasType(value: unknown, type: FieldType): boolean {
  if (type === "any") return true;
  if (type === "array") return Array.isArray(value);
  if (type === "object") return isPlainObject(value);
  return typeof value === type;
}

/** What is wrong with sending `command` with `args`; empty when the host takes it. */
export function commandProblems(command: string, args?: Record<string, unknown>): string[] {
  const defined = BRIDGE_COMMANDS.find((c) => c.name === command);
  if (!defined) return [`"${command}" is not a command of the bridge`];
  const problems: string[] = [];
  const argument = defined.argument;
  for (const name of Object.keys(args ?? {})) {
    if (name !== argument?.name) problems.push(`"${command}" takes no argument "${name}"`);
  }
  if (argument && !hasKind(args?.[argument.name], argument.kind)) {
    problems.push(`"${command}" needs "${argument.name}" as ${argument.kind}`);
  }
  return problems;
}

/** What is wrong with `payload` as the payload of `event` sent by `from`; empty when it fits. */
export function payloadProblems(event: string, payload: unknown, from: "host" | "page"): string[] {
  const defined = BRIDGE_EVENTS.find((e) => e.name === event);
  if (!defined) return [`"${event}" is not an event of the bridge`];
  if (defined.from !== from) return [`"${event}" is sent by the ${defined.from}, not the ${from}`];
  if (payload === undefined && Object.keys(defined.fields).length === 0) return [];
  if (!isPlainObject(payload)) return [`the payload of "${event}" is not an object`];
  const problems: string[] = [];
  const fields = new Map(Object.entries(defined.fields).map(([name, type]) => [name.replace(/\?$/, ""), { type, optional: name.endsWith("?") }]));
  for (const [name, { type, optional }] of fields) {
    if (!(name in payload)) {
      if (!optional) problems.push(`"${event}" lacks "${name}"`);
    } else if (!hasType(payload[name], type)) {
      problems.push(`"${event}" has "${name}" that is not ${type}`);
    }
  }
  for (const name of Object.keys(payload)) {
    if (!fields.has(name)) problems.push(`"${event}" has no field "${name}"`);
  }
  return problems;
}

/** Whether `event` is one the bridge defines (either side may send it). */
export const isBridgeEvent = (event: string): boolean => BRIDGE_EVENTS.some((e) => e.name === event);
