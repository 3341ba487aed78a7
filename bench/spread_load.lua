-- wrk script that spreads wrk's threads over several serve processes on the URL's
-- host: thread K goes to the K-th port of WRK_PORTS ("PORT PORT ...", in turn), so
-- that each process is driven directly by its share of the connections (wrk gives
-- every thread the same number). Without WRK_PORTS every thread goes to the URL. It
-- defines setup() only, so wrk still sends its one prepared request at full speed;
-- bench/counted_load.lua loads it for its own setup().
--
--   WRK_PORTS="8101 8102" wrk -t 4 ... -s bench/spread_load.lua http://127.0.0.1:8101/PATH

local spread_ports = {}
for port in string.gmatch(os.getenv("WRK_PORTS") or "", "%d+") do
  table.insert(spread_ports, port)
end
local spread_threads = 0

function setup(thread)
  if #spread_ports == 0 then return end
  thread.addr = wrk.lookup(wrk.host, spread_ports[spread_threads % #spread_ports + 1])[1]
  spread_threads = spread_threads + 1
end
