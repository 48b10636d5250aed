-- What the host builds for the script beside a heap near the memory cap:
-- fills whose edge lists pass the cap, caught and not, lists cleared and
-- grown again, an ellipse outline, and names and errors longer than the
-- host keeps.
hoard = {}
for i = 1, 150 do hoard[i] = string.rep("h", 65500) .. i end
function param1() return string.rep("\227\129\130", 3000), 0, 100, 50 end
function main(x, y, p)
  pcall(function()
    bs_bezier_begin(x, y)
    for i = 1, 60000 do local s = (i % 2) * 0.9 bs_bezier_c(x + i % 50, y + s, x + 1, y - s, x, y + 0.5) end
    bs_fill(0, 0, 0, 255)
  end)
  for i = 1, 90000 do bs_polygon(x + i % 40, y + (i % 2) * 0.5) end
  pcall(bs_fill, 0, 0, 0, 255)
  bs_polygon_clear()
  for i = 1, 64 do bs_polygon(x + i % 8, y + i % 3) end
  bs_ellipse(x, y, 30, 3000, 0.5, 0, 0, 0, 255)
  bs_fill(255, 0, 0, 255)
  error(string.rep("e", 100000) .. " the cause")
end
