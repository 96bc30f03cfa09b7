import { AuditGroup } from "../audit/AuditGroup";
import { TrustedWorkspacesGroup } from "../trust/TrustedWorkspacesGroup";

/** How the agent may act on this computer, and what it did. */
export function CustomizationSection() {
  return (
    <>
      <TrustedWorkspacesGroup />
      <AuditGroup />
    </>
  );
}
