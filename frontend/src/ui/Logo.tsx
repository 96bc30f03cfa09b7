export function Logo({ size = 28 }: { size?: number }) {
  return <img className="logo" src="/brimly/icon.png" width={size} height={size} alt="" draggable={false} />;
}
