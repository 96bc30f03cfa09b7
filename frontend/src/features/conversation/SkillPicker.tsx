import { useTranslation } from "react-i18next";
import type { Skill } from "../../api/skills";
import { Icon } from "../../ui/Icon";

/** Chooses the skill the next message runs; "none" sends a plain message. */
export function SkillPicker({ skills, value, onChange }: { skills: readonly Skill[]; value?: string; onChange: (skill: string | undefined) => void }) {
  const { t } = useTranslation();
  const known = value === undefined || skills.some((s) => s.name === value);
  return (
    <label className={value ? "chip chip-button model-chip skill-chip active" : "chip chip-button model-chip skill-chip"}>
      <Icon name="tools" size={14} />
      <span data-testid="skill-chip" dir="ltr">
        {value ? `/${value}` : t("composerSkills.label")}
      </span>
      <select
        className="model-select"
        value={value ?? ""}
        aria-label={t("composerSkills.label")}
        onChange={(event) => onChange(event.target.value || undefined)}
        data-testid="skill-select"
      >
        <option value="">{t("composerSkills.none")}</option>
        {!known && value && <option value={value}>{value}</option>}
        {skills.map((skill) => (
          <option key={skill.name} value={skill.name}>
            {skill.description ? `${skill.name} — ${skill.description}` : skill.name}
          </option>
        ))}
      </select>
    </label>
  );
}
