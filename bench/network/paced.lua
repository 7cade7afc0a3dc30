-- wrk script of bench_hostile.sh: one request every 20 ms per connection, like a polling
-- client, instead of back to back.
function delay()
   return 20
end
