-- Error handlers, coroutines and settings that leave state behind.
n = (n or 0) + 1
function param1() n = n + 1 bs_polygon(1, 1) return 'a', 0, 100, n end
function param2() local _, _, w = bs_polygon_region() return 'b', 0, 100, w end
function main(x, y, p)
  xpcall(function() error('x') end, function(m) return m end)
  local c = coroutine.wrap(function() coroutine.yield(1) return 2 end)
  c() c()
  pcall(xpcall, function() while true do end end, function() while true do end end)
end
