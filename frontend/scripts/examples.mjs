// Contents of the welcome view's sample results: short documents written for this app.
export const SALES_ROWS = [
  [9, 168, 10920],
  [10, 181, 11765],
  [11, 212, 13780],
  [12, 197, 12886],
];

export const SALES_CSV = `week,orders,revenue_usd\n${SALES_ROWS.map((r) => r.join(",")).join("\n")}\n`;

const salesTable = `<table><tr><th>Week</th><th>Orders</th><th>Revenue (USD)</th></tr>${SALES_ROWS.map(
  ([w, o, r]) => `<tr><td>${w}</td><td>${o}</td><td>${r.toLocaleString("en-US")}</td></tr>`,
).join("")}</table>`;

export const DOCUMENTS = [
  {
    name: "weekly-brief",
    preview: true,
    title: "Weekly brief",
    subtitle: "Team update · week 12",
    sections: [
      ["Shipped", ["The new onboarding checklist is live for all teams.", "Invoices now export to CSV in one click.", "Search results load twice as fast on large workspaces."]],
      ["Next", ["Finish the pricing page copy with marketing.", "Run the accessibility review of the settings screens.", "Plan the support rota for the spring release."]],
      ["Open questions", ["Do we keep the legacy import for one more quarter?", "Who owns the partner newsletter from April?"]],
    ],
  },
  {
    name: "sales-snapshot",
    preview: true,
    title: "Sales snapshot",
    subtitle: "Weeks 9 to 12 · from sales.csv",
    html: salesTable,
    sections: [
      ["Highlights", ["Revenue grew 18% from week 9 to week 12.", "Week 11 was the strongest, with 212 orders.", "The average order value held steady at about 65 USD."]],
      ["Suggested next steps", ["Repeat the week 11 newsletter offer.", "Look into the small dip in week 12 orders."]],
    ],
  },
  {
    name: "project-brief",
    preview: true,
    title: "Project brief",
    subtitle: "Customer portal refresh",
    sections: [
      ["Goal", ["Let customers find invoices, orders and support answers in under a minute."]],
      ["Scope", ["New dashboard with recent orders.", "Invoice search and download.", "Help articles inside the portal."]],
      ["Milestones", ["Design review: 4 April.", "Beta with ten customers: 2 May.", "Launch: 30 May."]],
    ],
  },
  {
    name: "campaign-plan",
    title: "Campaign plan",
    subtitle: "Spring launch · four weeks",
    sections: [
      ["Audience", ["Small teams who tried the product in the last six months."]],
      ["Channels", ["Email series of three messages.", "Two webinars with live questions.", "Short tutorial videos for social media."]],
      ["Measures", ["Trial-to-paid conversion.", "Webinar attendance.", "Replies to the first email."]],
    ],
  },
  {
    name: "learning-plan",
    title: "Learning plan",
    subtitle: "Data analysis basics · six weeks",
    sections: [
      ["Weeks 1–2", ["Spreadsheets: formulas, sorting and filters.", "Reading a CSV file and cleaning it."]],
      ["Weeks 3–4", ["Charts that answer one question each.", "Averages, medians and when each misleads."]],
      ["Weeks 5–6", ["A small project on real sales data.", "Presenting the result in one page."]],
    ],
  },
  {
    name: "meeting-actions",
    title: "Meeting actions",
    subtitle: "Product sync · Tuesday",
    sections: [
      ["Decisions", ["The beta opens to ten customers on 2 May.", "Weekly releases move to Thursdays."]],
      ["Actions", ["Maya: draft the beta invitation by Friday.", "Tom: fix the export timeout before the beta.", "Lee: book the usability sessions."]],
    ],
  },
  {
    name: "onboarding-plan",
    title: "Onboarding plan",
    subtitle: "First two weeks for a new designer",
    sections: [
      ["Week 1", ["Meet the team and the product areas.", "Set up the design files and the component library.", "Shadow two customer calls."]],
      ["Week 2", ["Own one small improvement end to end.", "Present it at the Friday demo."]],
    ],
  },
  {
    name: "portfolio",
    title: "Portfolio summary",
    subtitle: "Three selected projects",
    sections: [
      ["Checkout redesign", ["Cut the steps from five to three; completed orders rose 9%."]],
      ["Help centre", ["Rewrote 40 articles; support tickets fell by a quarter."]],
      ["Mobile app", ["Offline mode for field teams, used daily by 300 people."]],
    ],
  },
];

export function documentHtml(doc) {
  const sections = doc.sections
    .map(([heading, items]) => `<h2>${heading}</h2><ul>${items.map((i) => `<li>${i}</li>`).join("")}</ul>`)
    .join("");
  return `<!doctype html><html><head><meta charset="utf-8"><style>
    @page { size: A4; margin: 0; }
    body { margin: 0; font-family: "DejaVu Sans", sans-serif; color: #1d2126; }
    .page { width: 210mm; height: 297mm; box-sizing: border-box; padding: 22mm 20mm; position: relative; }
    .band { position: absolute; left: 0; top: 0; right: 0; height: 8mm; background: #127a6f; }
    h1 { font-size: 26pt; margin: 6mm 0 1mm; letter-spacing: -0.3pt; }
    .sub { color: #5f6670; font-size: 12pt; margin-bottom: 9mm; }
    h2 { font-size: 13pt; color: #0d6359; margin: 8mm 0 2mm; }
    ul { margin: 0; padding-left: 6mm; font-size: 11.5pt; line-height: 1.55; }
    table { border-collapse: collapse; font-size: 11.5pt; margin: 2mm 0 4mm; }
    th, td { padding: 2mm 6mm 2mm 0; text-align: left; border-bottom: 0.3mm solid #d9dcdf; }
    .foot { position: absolute; bottom: 14mm; left: 20mm; right: 20mm; color: #8b9098; font-size: 9pt; }
  </style></head><body><div class="page"><div class="band"></div>
    <h1>${doc.title}</h1><div class="sub">${doc.subtitle}</div>${doc.html ?? ""}${sections}
    <div class="foot">Sample document · Brimly Tessaro</div></div></body></html>`;
}
