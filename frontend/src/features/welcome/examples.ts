export interface WelcomeExample {
  id: "weekly-brief" | "sales-snapshot" | "project-brief";
  pdf: string;
  preview: string;
  download?: { href: string; name: string };
}

export const WELCOME_EXAMPLES: WelcomeExample[] = [
  { id: "weekly-brief", pdf: "/brimly/examples/weekly-brief.pdf", preview: "/brimly/examples/weekly-brief-1.png" },
  {
    id: "sales-snapshot",
    pdf: "/brimly/examples/sales-snapshot.pdf",
    preview: "/brimly/examples/sales-snapshot-1.png",
    download: { href: "/brimly/examples/sales.csv", name: "sales.csv" },
  },
  { id: "project-brief", pdf: "/brimly/examples/project-brief.pdf", preview: "/brimly/examples/project-brief-1.png" },
];
