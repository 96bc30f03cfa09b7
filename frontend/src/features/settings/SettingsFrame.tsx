import { useTranslation } from "react-i18next";
import type { SettingsSection } from "../../routes/hash";
import { Icon } from "../../ui/Icon";
import { AccountSection } from "../account/AccountSection";
import { CloudRecords } from "../cloudRecords/CloudRecords";
import { ContextSection } from "../context/ContextSection";
import { ConnectorsSection } from "../connectors/ConnectorsSection";
import { SlackHowItWorks } from "../connectors/SlackHowItWorks";
import { VoiceSection } from "../dictation/VoiceSection";
import { TranslationView } from "../translation/TranslationView";
import { MachinesSection, type ApprovalRequest } from "../machines/MachinesSection";
import { MemorySection } from "../memory/MemorySection";
import { ModelsSection } from "../models/ModelsSection";
import { PersonasSection } from "../personas/PersonasSection";
import { SkillsSection } from "../skillSettings/SkillsSection";
import { AppearanceSection } from "./AppearanceSection";
import { CustomizationSection } from "./CustomizationSection";
import { GeneralSection } from "./GeneralSection";
import { readSectionFlags, shownSection, visibleSections } from "./sections";
import { ToolsSection } from "./ToolsSection";

export interface SettingsFrameProps {
  section: SettingsSection;
  version: string;
  onSection: (section: SettingsSection) => void;
  onClose: () => void;
  approval?: ApprovalRequest | null;
  /** The machine the sections read and change; null or absent is this computer. */
  machineId?: string | null;
  /** The workspace the user works in, for what can be installed into it. */
  workspace?: string | null;
  /** The model the models section opens. */
  modelId?: string;
}

type SectionBodyProps = Pick<SettingsFrameProps, "section" | "version" | "approval" | "machineId" | "modelId" | "workspace">;

function SectionBody({ section, version, approval, machineId, modelId, workspace }: SectionBodyProps) {
  const { t } = useTranslation();
  if (section === "appearance") {
    return (
      <>
        <AppearanceSection />
        <GeneralSection version={version} />
      </>
    );
  }
  if (section === "voice") return <VoiceSection />;
  if (section === "account") return <AccountSection />;
  if (section === "machines") return <MachinesSection approval={approval} />;
  if (section === "models") return <ModelsSection key={modelId} machineId={machineId} modelId={modelId} />;
  if (section === "context") return <ContextSection machineId={machineId} />;
  if (section === "connectors") {
    return (
      <>
        <ConnectorsSection />
        <CloudRecords />
      </>
    );
  }
  if (section === "slack") {
    return (
      <>
        <ConnectorsSection only="slack">
          <SlackHowItWorks />
        </ConnectorsSection>
        <CloudRecords connector="slack" />
      </>
    );
  }
  if (section === "github") {
    return (
      <>
        <ConnectorsSection only="github" />
        <CloudRecords connector="github" />
      </>
    );
  }
  if (section === "translation") return <TranslationView />;
  if (section === "memory") return <MemorySection machineId={machineId} />;
  if (section === "tools") return <ToolsSection machineId={machineId} />;
  if (section === "personas") return <PersonasSection machineId={machineId} />;
  if (section === "skills") return <SkillsSection machineId={machineId} workspace={workspace} />;
  if (section === "customization") return <CustomizationSection machineId={machineId} />;
  return <p className="muted section-unavailable">{t("settings.unavailable")}</p>;
}

export function SettingsFrame({ section: asked, version, onSection, onClose, approval, machineId, modelId, workspace }: SettingsFrameProps) {
  const { t } = useTranslation();
  const flags = readSectionFlags();
  const section = shownSection(asked, flags);
  return (
    <div className="settings" data-testid="settings" data-section={section}>
      <nav className="settings-nav" aria-label={t("settings.title")}>
        <button type="button" className="settings-back" onClick={onClose} aria-label={t("settings.close")}>
          <Icon name="chevronLeft" size={16} />
          <span>{t("settings.title")}</span>
        </button>
        <ul>
          {visibleSections(flags).map((name) => (
            <li key={name}>
              <button
                type="button"
                className={name === section ? "settings-link active" : "settings-link"}
                aria-current={name === section ? "page" : undefined}
                onClick={() => onSection(name)}
              >
                {t(`settings.sections.${name}`)}
              </button>
            </li>
          ))}
        </ul>
      </nav>
      <div className="settings-content">
        <h1 className="settings-heading">{t(`settings.sections.${section}`)}</h1>
        <SectionBody section={section} version={version} approval={approval} machineId={machineId} modelId={modelId} workspace={workspace} />
      </div>
    </div>
  );
}
