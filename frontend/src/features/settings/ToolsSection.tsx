import { McpGroup } from "../mcp/McpGroup";
import { WebSearchGroup } from "../webSearch/WebSearchGroup";

/** The tools the agent reaches beyond this computer. */
export function ToolsSection({ machineId }: { machineId?: string | null }) {
  return (
    <>
      <WebSearchGroup machineId={machineId} />
      <McpGroup />
    </>
  );
}
