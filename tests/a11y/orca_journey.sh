heard_line() { grep -q "SPEECH OUTPUT: '$1" "$transcript" 2>/dev/null; }
wait_until "orca to speak" heard_line "Screen reader on"
if [ -n "${ORCA_HOLD:-}" ]; then
  declare -p DISPLAY HOME XDG_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS SPEECHD_ADDRESS XDG_CONFIG_HOME XDG_DATA_HOME transcript work > "$ORCA_HOLD.env"
  while [ -e "$ORCA_HOLD" ]; do sleep 1; done
fi
