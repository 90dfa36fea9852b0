add_fuzz_target(json_text game_data)
