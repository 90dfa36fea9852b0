add_fuzz_target(sntp_reply game_core)
