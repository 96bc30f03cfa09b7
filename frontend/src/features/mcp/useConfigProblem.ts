import { useTranslation } from "react-i18next";
import type { ConfigCheck } from "./mcpRules";

/** The sentence for a configuration that may not be sent. */
export function useConfigProblem(): (check: Extract<ConfigCheck, { ok: false }>) => string {
  const { t } = useTranslation();
  return (check) => t(`mcp.problem.${check.problem}`, { detail: check.detail ?? "" });
}
