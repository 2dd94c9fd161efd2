#!/usr/bin/env bash
# Starts the built program in the current directory. Without a display the
# program itself says in one line what is missing and ends with status 1.
set -u
exec "$1"
