import { useState } from "react";
import { useTranslation } from "react-i18next";
import { addMcpServer, listMcpServers, revealMcpConfig } from "../../api/mcp";
import { useLoader, useSave } from "../../lib/useLoader";
import { ErrorNote, Field, TextArea } from "../../ui/Form";
import { LoadedList } from "../../ui/LoadedList";
import "./mcp.css";
import { checkServerInput } from "./mcpRules";
import { McpServerItem } from "./McpServerItem";
import { useConfigProblem } from "./useConfigProblem";

const EXAMPLE = '{\n  "command": "npx",\n  "args": ["-y", "@modelcontextprotocol/server-filesystem", "~/Documents"]\n}';

function AddServer({ onAdded }: { onAdded: () => void }) {
  const { t } = useTranslation();
  const [name, setName] = useState("");
  const [config, setConfig] = useState("");
  const { save, busy, error, setError } = useSave(() => {
    setName("");
    setConfig("");
    onAdded();
  });
  const problemText = useConfigProblem();
  const submit = () => {
    const check = checkServerInput(name, config);
    if (!check.ok) return setError(problemText(check));
    void save(() => addMcpServer(name.trim(), check.config));
  };
  return (
    <div className="form-stack" data-testid="mcp-add">
      <h4 className="mcp-add-title">{t("mcp.addTitle")}</h4>
      <Field label={t("mcp.name")} value={name} onChange={setName} dir="ltr" />
      <TextArea label={t("mcp.config")} value={config} onChange={setConfig} rows={5} dir="ltr" />
      <p className="muted mcp-example" dir="ltr">
        {EXAMPLE}
      </p>
      <ErrorNote error={error} />
      <div className="form-actions">
        <button type="button" className="button primary" disabled={busy} onClick={submit}>
          {t("mcp.add")}
        </button>
      </div>
    </div>
  );
}

/** Tool servers (MCP) the agent may start, their tools and the trust given to them. */
export function McpGroup() {
  const { t } = useTranslation();
  const servers = useLoader(listMcpServers, "");
  const reveal = useSave();
  return (
    <div className="settings-group" data-testid="mcp">
      <div className="group-header">
        <h3 className="group-title">{t("mcp.title")}</h3>
        <span className="spacer" />
        <button type="button" className="button small" disabled={reveal.busy} onClick={() => void reveal.save(revealMcpConfig)}>
          {t("mcp.reveal")}
        </button>
      </div>
      <ErrorNote error={servers.error ?? reveal.error} />
      <LoadedList items={servers.data} failed={servers.error !== null} none={t("mcp.none")}>
        {(server) => <McpServerItem key={`${server.name}:${JSON.stringify(server.config)}`} server={server} onChanged={servers.reload} />}
      </LoadedList>
      <AddServer onAdded={servers.reload} />
    </div>
  );
}
