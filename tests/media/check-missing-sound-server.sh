#!/usr/bin/env bash
# A sound server that cannot start (here: its program is missing) leaves its
# reason behind, and a test that plays sound fails with that reason.
#   check-missing-sound-server.sh <scripts/sound-server> <rigwell_media_tests>
set -uo pipefail
server="$1"
tests="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export RIGWELL_SOUND_DIR="$scratch/sound"
RIGWELL_PULSEAUDIO=/nonexistent/pulseaudio bash "$server" start-or-explain 2>/dev/null
output="$(PULSE_SERVER="unix:$RIGWELL_SOUND_DIR/native" QT_QPA_PLATFORM=offscreen \
  "$tests" --gtest_filter=AudioPlayer.PlaysThroughTheOutputDeviceAndPauses 2>&1)"
status=$?
expected="no sound server for the audio tests: /nonexistent/pulseaudio is not installed"
if [ $status -eq 0 ] || [[ "$output" != *"$expected"* ]]; then
  echo "expected the test to fail saying \"$expected\"; it ended with $status:" >&2
  echo "$output" >&2
  exit 1
fi
echo "the audio test says: $expected"
