# SPDX-License-Identifier: MIT
# A sound server of the test's own, whose sounds are counted rather than heard: PulseAudio
# with a null sink, on a socket in the test's runtime folder.
#
#   e2e_start_sound_server        # starts it; exports PULSE_SERVER, so that what the test
#                                 # starts after it plays there; its pid in E2E_SOUND_PID
#   e2e_sound_count               # how many sounds have started playing since then (each
#                                 # sound is a new sink input of the server)
#
# PulseAudio warns that it runs as root where the test does: it runs all the same, and its
# output goes to $E2E_TMP/pulseaudio.log.

E2E_SOUND_PID=

e2e_sound_answers() {
  pactl info >/dev/null 2>&1
}

e2e_start_sound_server() {
  command -v pulseaudio >/dev/null || e2e_fail "pulseaudio is missing (package pulseaudio)"
  command -v pactl >/dev/null || e2e_fail "pactl is missing (package pulseaudio-utils)"
  local dir="$E2E_TMP/pulse"
  mkdir -m 700 "$dir" || e2e_fail "cannot make $dir"
  export PULSE_SERVER="unix:$dir/native"
  # -n: no configuration of the machine's, only the modules named here.
  HOME="$dir" XDG_RUNTIME_DIR="$dir" XDG_CONFIG_HOME="$dir" pulseaudio -n --daemonize=no \
    --exit-idle-time=-1 --use-pid-file=no --disallow-exit --disable-shm=yes \
    --load="module-null-sink sink_name=counted" \
    --load="module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
    >"$E2E_TMP/pulseaudio.log" 2>&1 &
  E2E_SOUND_PID=$!
  E2E_PIDS+=("$E2E_SOUND_PID")
  e2e_wait_until 30 e2e_sound_answers || e2e_fail "PulseAudio did not start: $(tail -n 3 "$E2E_TMP/pulseaudio.log")"

  E2E_SOUNDS="$E2E_TMP/sounds"
  pactl subscribe >"$E2E_SOUNDS" 2>&1 &
  E2E_PIDS+=($!)
  # pactl subscribes once it is connected; a client of its own announces itself to it.
  e2e_subscribed() {
    pactl info >/dev/null 2>&1
    grep -q "on client" "$E2E_SOUNDS"
  }
  e2e_wait_until 15 e2e_subscribed || e2e_fail "pactl subscribe does not listen: $(head -c 400 "$E2E_SOUNDS")"
}

e2e_sound_count() {
  grep -c "'new' on sink-input" "$E2E_SOUNDS"
}
