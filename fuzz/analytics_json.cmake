add_fuzz_target(analytics_json game_analytics json-c::json-c)
