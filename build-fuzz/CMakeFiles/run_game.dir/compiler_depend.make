# Empty custom commands generated dependencies file for run_game.
# This may be replaced when dependencies are built.
