#!/bin/sh
# The game (Scripts/) may include platform/ headers and the standard library only.
root="$1"
bad=$(grep -rnE '#include *[<"](engine/|app/|SDL|bullet|btBullet|Bullet|AL/|GL/|glad|EGL/)' "$root/Scripts" "$root/platform" 2>/dev/null)
if [ -n "$bad" ]; then
  echo "these lines reach past platform/:"; echo "$bad"; exit 1
fi
bad=$(grep -rnE '#include *[<"](Scripts/|app/)' "$root/engine" 2>/dev/null)
if [ -n "$bad" ]; then
  echo "engine/ must not include the game or the app:"; echo "$bad"; exit 1
fi
echo "layering ok"
