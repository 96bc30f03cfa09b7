// The offline translation models the agent server can download and run, and the languages they speak.

export interface TranslationModel {
  id: string;
  name: string;
  quantisation: string;
  repository: string;
  file: string;
  bytes: number;
  licence: "Apache-2.0";
}

const SMALL = "tencent/Hy-MT2-1.8B-GGUF";
const LARGE = "tencent/Hy-MT2-7B-GGUF";
const entry = (id: string, name: string, quantisation: string, repository: string, file: string, bytes: number): TranslationModel => ({
  id,
  name,
  quantisation,
  repository,
  file,
  bytes,
  licence: "Apache-2.0",
});

export const TRANSLATION_MODELS: readonly TranslationModel[] = [
  entry("hy-mt2-1.8b-q4_k_m", "Hy-MT2 1.8B", "Q4_K_M", SMALL, "Hy-MT2-1.8B-Q4_K_M.gguf", 1_133_080_448),
  entry("hy-mt2-1.8b-q6_k", "Hy-MT2 1.8B", "Q6_K", SMALL, "Hy-MT2-1.8B-Q6_K.gguf", 1_474_785_120),
  entry("hy-mt2-1.8b-q8_0", "Hy-MT2 1.8B", "Q8_0", SMALL, "Hy-MT2-1.8B-Q8_0.gguf", 1_908_528_192),
  entry("hy-mt2-7b-q4_k_m", "Hy-MT2 7B", "Q4_K_M", LARGE, "Hy-MT2-7B-Q4_K_M.gguf", 4_624_648_896),
  entry("hy-mt2-7b-q6_k", "Hy-MT2 7B", "Q6_K", LARGE, "HY-MT2-7B-Q6_K.gguf", 6_164_482_720),
  entry("hy-mt2-7b-q8_0", "Hy-MT2 7B", "Q8_0", LARGE, "HY-MT2-7B-Q8_0.gguf", 7_981_928_896),
];

/** Bytes as decimal gigabytes with two decimals. */
export const sizeInGb = (bytes: number) => (bytes / 1e9).toFixed(2);

/** The stored choice when it is in the catalogue, else none. */
export function storedModel(stored: string | null): TranslationModel | undefined {
  return TRANSLATION_MODELS.find((m) => m.id === stored);
}

// Code, English name, Chinese name.
export const TRANSLATION_LANGUAGES: readonly (readonly [string, string, string])[] = [
  ["zh", "Chinese", "中文"],
  ["en", "English", "英语"],
  ["fr", "French", "法语"],
  ["pt", "Portuguese", "葡萄牙语"],
  ["es", "Spanish", "西班牙语"],
  ["ja", "Japanese", "日语"],
  ["tr", "Turkish", "土耳其语"],
  ["ru", "Russian", "俄语"],
  ["ar", "Arabic", "阿拉伯语"],
  ["ko", "Korean", "韩语"],
  ["th", "Thai", "泰语"],
  ["it", "Italian", "意大利语"],
  ["de", "German", "德语"],
  ["vi", "Vietnamese", "越南语"],
  ["ms", "Malay", "马来语"],
  ["id", "Indonesian", "印尼语"],
  ["tl", "Filipino", "菲律宾语"],
  ["hi", "Hindi", "印地语"],
  ["zh-Hant", "Traditional Chinese", "繁体中文"],
  ["pl", "Polish", "波兰语"],
  ["cs", "Czech", "捷克语"],
  ["nl", "Dutch", "荷兰语"],
  ["km", "Khmer", "高棉语"],
  ["my", "Burmese", "缅甸语"],
  ["fa", "Persian", "波斯语"],
  ["gu", "Gujarati", "古吉拉特语"],
  ["ur", "Urdu", "乌尔都语"],
  ["te", "Telugu", "泰卢固语"],
  ["mr", "Marathi", "马拉地语"],
  ["he", "Hebrew", "希伯来语"],
  ["bn", "Bengali", "孟加拉语"],
  ["ta", "Tamil", "泰米尔语"],
  ["uk", "Ukrainian", "乌克兰语"],
  ["bo", "Tibetan", "藏语"],
  ["kk", "Kazakh", "哈萨克语"],
  ["mn", "Mongolian", "蒙古语"],
  ["ug", "Uyghur", "维吾尔语"],
  ["yue", "Cantonese", "粤语"],
];

export const languageName = (entry: readonly [string, string, string], chinese: boolean) => (chinese ? entry[2] : entry[1]);

export const initialTarget = (interfaceLanguage: string) => (interfaceLanguage === "zh" ? "en" : "zh");

/** Source and target after a swap; a detected source cannot swap. */
export function swapLanguages(source: string, target: string): { source: string; target: string } {
  return source === "auto" ? { source, target } : { source: target, target: source };
}
