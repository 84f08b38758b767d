#!/usr/bin/env bash
# One page of spectrograms of a pack made with "Record a Pack", for a person to review the
# cuts: a row per key, its press and release slices (and further takes) as tiles (0 to
# 11 kHz, 90 dB range, 100 pixels plus 2 per millisecond), then the whole file.
# Usage: recorded-pack-sheet.sh <pack-folder> <out.png>
set -euo pipefail
pack=$1
out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
audio="$pack/$(jq -r .audio_file "$pack/config.json")"

tile() {  # start_ms end_ms label out
  local seconds width
  seconds=$(echo "($2 - $1) / 1000" | bc -l)
  width=$(printf "%.0f" "$(echo "($2 - $1) * 2 + 100" | bc -l)")
  sox "$audio" -n trim "$(echo "$1 / 1000" | bc -l)" "$seconds" rate 22050 spectrogram -r -z 90 -x "$width" -y 97 \
    -o "$work/raw.png"
  convert "$work/raw.png" -background '#111' -fill '#ddd' -font DejaVu-Sans -pointsize 10 \
    label:"$3" -gravity center -append "$4"
}

rows=()
n=0
while IFS=$'\t' read -r key kind start end; do
  n=$((n + 1))
  if [[ ! -f "$work/name-$key.png" ]]; then
    convert -size 110x111 xc:'#111' -fill '#fff' -font DejaVu-Sans-Bold -pointsize 13 -gravity center \
      -annotate 0 "$key" "$work/name-$key.png"
    rows+=("$key")
  fi
  tile "$start" "$end" "$kind $(printf '%.0f' "$(echo "$end - $start" | bc -l)") ms" "$work/tile-$key-$n.png"
  echo "$work/tile-$key-$n.png" >>"$work/tiles-$key"
done < <(jq -r '.definitions | to_entries[] | .key as $k |
  ((.value.timing[0] | ["press"] + .), (.value.press_variants // [] | .[] | ["press"] + .),
   (.value.timing[1] // empty | ["release"] + .), (.value.release_variants // [] | .[] | ["release"] + .))
  | [$k] + . | @tsv' "$pack/config.json")

images=()
for key in "${rows[@]}"; do
  mapfile -t tiles <"$work/tiles-$key"
  convert "$work/name-$key.png" "${tiles[@]}" -bordercolor '#111' -border 1 +append "$work/row-$key.png"
  images+=("$work/row-$key.png")
done
sox "$audio" -n rate 22050 spectrogram -r -z 90 -x 1400 -y 129 -o "$work/whole.png"
convert -size 1400x28 xc:'#111' -fill '#fff' -font DejaVu-Sans-Bold -pointsize 16 -gravity center \
  -annotate 0 "$(jq -r .name "$pack/config.json"): every cut, 0-11 kHz, 90 dB range; below, the whole file" \
  "$work/title.png"
convert "$work/title.png" "${images[@]}" "$work/whole.png" -background '#111' -gravity west -append +repage \
  -colors 256 "PNG8:$out"
