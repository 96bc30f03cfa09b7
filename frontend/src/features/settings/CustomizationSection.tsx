import { AuditGroup } from "../audit/AuditGroup";
import { SandboxGroup } from "../sandbox/SandboxGroup";
import { TrustedWorkspacesGroup } from "../trust/TrustedWorkspacesGroup";

/** How the agent may act on this computer, and what it did. */
export function CustomizationSection({ machineId }: { machineId?: string | null }) {
  return (
    <>
      <SandboxGroup machineId={machineId} />
      <TrustedWorkspacesGroup />
      <AuditGroup />
    </>
  );
}
